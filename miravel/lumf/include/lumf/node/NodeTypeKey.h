#pragma once

#include <string>

// Declarations every node class with a type key carries. The definitions come
// from LUMF_DEFINE_NODE_TYPE_KEY and LUMF_DEFINE_ELEMENT_TYPE_KEY in the
// group's source, so the 234 classes share one spelling of the pattern.
//
// Every class with a key answers `staticTypeKey()`, also those whose callers
// know the accessor as `typeName` or `staticTypeName`: otherwise such a class
// would silently answer its base class's key through the inherited accessor.

/// A registered class: its key, and `getTypeKey` answering that very string.
#define LUMF_NODE_TYPE_KEY()                                                                       \
public:                                                                                            \
    static const std::string& staticTypeKey();                                                     \
    const std::string& getTypeKey() const override;

/// A class that names an element of composite keys but is never instantiated:
/// its key, while `getTypeKey` stays for its registered descendants.
#define LUMF_ELEMENT_TYPE_KEY()                                                                    \
public:                                                                                            \
    static const std::string& staticTypeKey();                                                     \
    const std::string& getTypeKey() const override = 0;

/// An intermediate class without a key of its own, never instantiated.
#define LUMF_NO_TYPE_KEY()                                                                         \
public:                                                                                            \
    const std::string& getTypeKey() const override = 0;
