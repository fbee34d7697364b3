#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

// An HTML page parsed by libxml2's HTML parser and read back by XPath, so
// that a test checks what a browser would find in it rather than its bytes.
// Tests that use it link LibXml2::LibXml2.
class HtmlDocument {
public:
    explicit HtmlDocument(const std::string& html)
        : m_doc(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
                xmlFreeDoc)
    {
    }

    bool Parsed() const { return m_doc && xmlDocGetRootElement(m_doc.get()); }

    // The nodes an XPath expression selects, from the document or from `context`.
    std::vector<xmlNode*> Nodes(const std::string& xpath, xmlNode* context = nullptr) const
    {
        std::vector<xmlNode*> nodes;
        if (!Parsed())
            return nodes;
        std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(m_doc.get()),
                                                                           xmlXPathFreeContext);
        if (context)
            ctx->node = context;
        std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()), xmlXPathFreeObject);
        if (result && result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                nodes.push_back(result->nodesetval->nodeTab[i]);
        return nodes;
    }

    // Each selected node's text, its entities and children's text resolved.
    std::vector<std::string> Texts(const std::string& xpath, xmlNode* context = nullptr) const
    {
        std::vector<std::string> texts;
        for (xmlNode* n : Nodes(xpath, context))
            texts.push_back(Text(n));
        return texts;
    }

    static std::string Text(xmlNode* n)
    {
        xmlChar* content = xmlNodeGetContent(n);
        std::string text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        return text;
    }

    static std::string Attribute(xmlNode* n, const char* name)
    {
        xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }

    // The rows of a table, header cells and data cells alike, as text.
    std::vector<std::vector<std::string>> Rows(const std::string& tableXpath) const
    {
        std::vector<std::vector<std::string>> rows;
        for (xmlNode* table : Nodes(tableXpath))
            for (xmlNode* tr : Nodes(".//tr", table))
                rows.push_back(Texts("./th|./td", tr));
        return rows;
    }

private:
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> m_doc;
};
