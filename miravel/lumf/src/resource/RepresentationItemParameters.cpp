/*
 * Typed access to the parameter map. The getters share one lookup that points straight into the
 * map and copy the value out, so a caller never holds a reference to a stored entry. The setters
 * assign through the map's index operator, which creates a missing entry or replaces both the
 * value and its alternative. Text is held in its wide form only: narrow strings are converted on
 * the way in and again on the way out.
 */
#include <lumf/resource/LumfRepresentationItem.h>

#include <lumf/NodeNames.h>

// Named parameters of a representation item read and written as one
// alternative of the parameter value. Reading a present parameter as another
// alternative throws boost::bad_get; an absent one gives the default.

namespace lumf::resource {

namespace {

/// The value of `name` as alternative T, or null when the parameter is absent.
template <class T> const T* findParameter(const ParameterMap& parameters, const std::string& name)
{
    // The pointer returned refers to the stored value and is good only until that entry is changed
    // or erased.
    const auto found = parameters.find(name);
    return found == parameters.end() ? nullptr : &boost::get<T>(found->second);
}

} // namespace

bool LumfRepresentationItem::hasParameter(const std::string& name) const
{
    // Presence is all that counts here, so a parameter holding an empty string or list is still
    // reported.
    return getParameters().count(name) != 0;
}

std::wstring LumfRepresentationItem::getStringParameter(
    const std::string& name, const std::wstring& defaultValue) const
{
    const auto* value = findParameter<std::wstring>(getParameters(), name);
    return value ? *value : defaultValue;
}

void LumfRepresentationItem::setStringParameter(const std::string& name, const std::wstring& value)
{
    getParameters()[name] = value;
}

std::string LumfRepresentationItem::getNarrowStringParameter(const std::string& name) const
{
    const auto* value = findParameter<std::wstring>(getParameters(), name);
    // Text without a Windows-1252 form comes back empty, just like an absent parameter;
    // hasParameter tells the two apart.
    return value ? toWindows1252(*value).value_or(std::string()) : std::string();
}

void LumfRepresentationItem::setStringParameter(const std::string& name, const std::string& value)
{
    getParameters()[name] = latin1ToWString(value);
}

void LumfRepresentationItem::setBoolParameter(const std::string& name, bool value)
{
    getParameters()[name] = value;
}

void LumfRepresentationItem::setIntParameter(const std::string& name, std::int32_t value)
{
    // The entry now holds an integer, so getFloatParameter on the same name would throw.
    getParameters()[name] = value;
}

void LumfRepresentationItem::setFloatListParameter(
    const std::string& name, const std::vector<float>& value)
{
    getParameters()[name] = value;
}

float LumfRepresentationItem::getFloatParameter(const std::string& name, float defaultValue) const
{
    const auto* value = findParameter<float>(getParameters(), name);
    return value ? *value : defaultValue;
}

std::vector<float> LumfRepresentationItem::getFloatArrayParameter(
    const std::string& name, std::vector<float> defaultValue) const
{
    // A stored empty list is returned as it is; the default replaces only an absent one.
    const auto* value = findParameter<std::vector<float>>(getParameters(), name);
    return value ? *value : defaultValue;
}

std::vector<std::int32_t> LumfRepresentationItem::getIntVectorParameter(
    const std::string& name, std::vector<std::int32_t> defaultValue) const
{
    const auto* value = findParameter<std::vector<std::int32_t>>(getParameters(), name);
    return value ? *value : defaultValue;
}

void LumfRepresentationItem::setIntVectorParameter(
    const std::string& name, const std::vector<std::int32_t>& value)
{
    getParameters()[name] = value;
}

} // namespace lumf::resource
