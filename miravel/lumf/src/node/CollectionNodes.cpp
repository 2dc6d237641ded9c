// The class templates of composite keys, and every instance of them in one
// place: the headers only declare the members, so the instances are compiled
// once here rather than in each source naming one.

#include <lumf/node/NodeClasses.h>

#include "TypeKeys.h"

#include <string_view>
#include <type_traits>

namespace lumf {

namespace {

// The key of the base as the second argument of a composite key: none over
// LumfBaseNode, the base's own key otherwise.
template <class B> std::string baseArgumentKey()
{
    if constexpr (std::is_same_v<B, LumfBaseNode>)
        return {};
    else
        return B::staticTypeKey();
}

template <class E, class B> std::string compositeKeyOf(std::string_view form)
{
    return detail::compositeTypeKey(form, E::staticTypeKey(), baseArgumentKey<B>());
}

} // namespace

template <class E, class B> const std::string& LumfCollectionNode<E, B>::staticTypeKey()
{
    static const std::string key = compositeKeyOf<E, B>("Collection");
    return key;
}

template <class E, class B> const std::string& LumfCollectionNode<E, B>::getTypeKey() const
{
    return staticTypeKey();
}

template <class E, class B> const std::string& LumfEnumerationNode<E, B>::staticTypeKey()
{
    static const std::string key = compositeKeyOf<E, B>("Enumeration");
    return key;
}

template <class E, class B> const std::string& LumfEnumerationNode<E, B>::getTypeKey() const
{
    return staticTypeKey();
}

// Registered instances, and the instances that named classes derive from:
// one per composite that a row of the node class list names.
#define LUMF_INSTANTIATE(kind, Class, Element) LUMF_INSTANTIATE_##kind(Class, Element)
#define LUMF_INSTANTIATE_PLAIN(Class, Element)
#define LUMF_INSTANTIATE_ABSTRACT(Class, Element)
#define LUMF_INSTANTIATE_WITH_COMPOSITES(Class, Element)                                           \
    template class LumfEnumerationNode<Class, LumfBaseNode>;                                       \
    template class LumfCollectionNode<Class, LumfBaseNode>;
#define LUMF_INSTANTIATE_WITH_COLLECTION(Class, Element)                                           \
    template class LumfCollectionNode<Class, LumfBaseNode>;
#define LUMF_INSTANTIATE_COLLECTION_OF(Class, Element)                                             \
    template class LumfCollectionNode<Element, LumfBaseNode>;
#define LUMF_INSTANTIATE_ENUMERATION_OF(Class, Element)                                            \
    template class LumfEnumerationNode<Element, LumfBaseNode>;
#define LUMF_INSTANTIATE_NAMED_COLLECTION(Class, Element) LUMF_INSTANTIATE_COLLECTION_OF(, Element)
#define LUMF_INSTANTIATE_NAMED_ENUMERATION(Class, Element)                                         \
    LUMF_INSTANTIATE_ENUMERATION_OF(, Element)
#define LUMF_INSTANTIATE_ENUMERATION_OF_REGULAR(Class, Element)                                    \
    template class LumfEnumerationNode<Element, LumfRegularNode>;

LUMF_NODE_CLASS_LIST(LUMF_INSTANTIATE)

} // namespace lumf
