/*
 * Splits a command line into options, their values and ordinary arguments. The caller loops over
 * Next and, for each option, calls NoValue, Value or Decimal before the next step, since Next
 * discards the inline value. Next and Value share the position m_next, so a value taken from the
 * following argument is not seen again as an argument.
 */
#include "tools/cli/ArgumentList.h"

#include "tools/cli/DecimalNumber.h"

namespace cli {
namespace {

bool LooksLikeOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

bool LooksLikeNegativeNumber(const std::string& a)
{
    return a.size() > 1 && a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

}  // namespace

bool ArgumentList::Next()
{
    m_hasInlineValue = false;
    m_inlineValue.clear();
    m_isOption = false;
    if (m_next >= m_args.size())
        return false;
    m_current = m_args[m_next++];
    // Must come before the option test, which "--" would pass. The call to itself happens once at
    // most, as m_optionsEnded is then set.
    if (!m_optionsEnded && m_current == "--") {
        m_optionsEnded = true;
        return Next();
    }
    if (m_optionsEnded || !LooksLikeOption(m_current))
        return true;
    m_isOption = true;
    auto equals = m_current.find('=');
    // Splits at the first "=", so "--out=a=b" gives the value "a=b". "-x=3" stays whole. The flag
    // tells "--name=" with an empty value from "--name".
    if (m_current.rfind("--", 0) == 0 && equals != std::string::npos) {
        m_inlineValue = m_current.substr(equals + 1);
        m_current.resize(equals);
        m_hasInlineValue = true;
    }
    return true;
}

bool ArgumentList::NoValue(std::string& error) const
{
    if (!m_hasInlineValue)
        return true;
    error = m_current + " takes no value";
    return false;
}

bool ArgumentList::Value(std::string& out, std::string& error, bool numeric)
{
    // An inline value is taken as it stands, even with a leading "-".
    if (m_hasInlineValue) {
        out = m_inlineValue;
        return true;
    }
    if (m_next >= m_args.size()) {
        error = m_current + " needs a value";
        return false;
    }
    const std::string& candidate = m_args[m_next];
    // With numeric set, "-3" and "-.5" pass. A refused argument is not consumed.
    if (LooksLikeOption(candidate) && !(numeric && LooksLikeNegativeNumber(candidate))) {
        error = m_current + " needs a value, not the option " + candidate;
        return false;
    }
    out = candidate;
    ++m_next;
    return true;
}

bool ArgumentList::Decimal(double& out, std::string& error)
{
    std::string text;
    if (!Value(text, error, true))
        return false;
    if (!ParseDecimal(text, out)) {
        error = m_current + ": \"" + text + "\" is not a decimal number";
        return false;
    }
    return true;
}

}  // namespace cli
