#pragma once

// Every node class of the material file, declared only. Include this where a
// node class is named but not used; the definitions are spread over a few
// group headers (NodeClasses.h includes them all).

#include <lumf/node/NodeClassList.h>

namespace lumf {

class LumfBaseNode;

// Class templates of composite type keys: E is the element class named in the
// key, B the direct base class.
template <class E, class B> class LumfCollectionNode;
template <class E, class B> class LumfEnumerationNode;
template <class E> class LumfLookupNode;

// One declaration per row that names a class of its own.
#define LUMF_DECLARE_NODE_CLASS(kind, Class, Element) LUMF_DECLARE_NODE_CLASS_##kind(Class)
#define LUMF_DECLARE_NODE_CLASS_PLAIN(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_WITH_COMPOSITES(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_WITH_COLLECTION(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_NAMED_COLLECTION(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_NAMED_ENUMERATION(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_ABSTRACT(Class) class Class;
#define LUMF_DECLARE_NODE_CLASS_COLLECTION_OF(Class)
#define LUMF_DECLARE_NODE_CLASS_ENUMERATION_OF(Class)
#define LUMF_DECLARE_NODE_CLASS_ENUMERATION_OF_REGULAR(Class)

LUMF_NODE_CLASS_LIST(LUMF_DECLARE_NODE_CLASS)

} // namespace lumf
