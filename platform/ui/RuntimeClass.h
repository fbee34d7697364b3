/*
 * Gives a class a static descriptor linked to its base's descriptor, so code can test ancestry and
 * create objects knowing only the descriptor. A DECLARE macro goes in the class body and the
 * IMPLEMENT macro of the same kind in one source file. The DYNCREATE pair also fills in the
 * creation function, which the DYNAMIC pair leaves null.
 */
#pragma once

class CCmdTarget;

// Names a class at run time and makes objects of it, so the document
// template can create the document, frame and view it was given.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();  // null when the class cannot be made by name
    const CRuntimeClass* m_pBaseClass;

    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        // Compares addresses from this class up to the root, so a class counts as derived from
        // itself.
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
            if (c == base)
                return true;
        }
        return false;
    }
};

// Pastes the name twice: RUNTIME_CLASS(CFoo) becomes &CFoo::classCFoo.
#define RUNTIME_CLASS(cls) (&cls::class##cls)

// Leaves the access at public, so members declared after the macro need their own specifier.
#define DECLARE_DYNAMIC(cls)                                                                                           \
public:                                                                                                                \
    static const CRuntimeClass class##cls;                                                                             \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                                         \
    DECLARE_DYNAMIC(cls)                                                                                               \
    static CCmdTarget* CreateObject();

#define IMPLEMENT_DYNAMIC(cls, base)                                                                                   \
    const CRuntimeClass cls::class##cls = {#cls, nullptr, RUNTIME_CLASS(base)};                                        \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }

// Needs a default constructor. The object comes from plain new and nothing here deletes it.
#define IMPLEMENT_DYNCREATE(cls, base)                                                                                 \
    CCmdTarget* cls::CreateObject() { return new cls; }                                                                \
    const CRuntimeClass cls::class##cls = {#cls, &cls::CreateObject, RUNTIME_CLASS(base)};                             \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }
