#pragma once

// The field codecs as declarations only, for headers: a component header that gives its enum names or
// declares the codec of its own field type includes this, not ComponentRegistry.h, so the JSON library
// reaches only the files that read or write JSON. The codecs' bodies are in ComponentRegistry.h (templates)
// and ComponentRegistry.cpp; a file that registers components or reads fields includes ComponentRegistry.h.

#include "engine/core/Asset.h"
#include "engine/core/Handle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;

class LoadContext;
class SaveContext;
struct Vec2;
struct Color;
struct Rect;

/// Reads and writes one field type. Specialize for your own types, declaring the two functions in the header
/// and defining them in a .cpp that includes ComponentRegistry.h:
///     template <> struct FieldCodec<MyType> {
///         static bool Read(MyType&, const Json&, LoadContext&, std::string& error);
///         static Json Write(const MyType&, SaveContext&);
///     };
/// Read returns false and sets `error` (for instance "expected a number") on a value of the wrong type.
template <class T, class Enable = void> struct FieldCodec;

/// Enums are written as their integer value unless an EnumNames specialization gives names. With names, only
/// the named values are accepted (by name or by number).
template <class E> struct EnumNames {
    static const std::vector<std::pair<E, const char*>>* Names() { return nullptr; }
};

// --- Built-in codecs (defined in ComponentRegistry.h / .cpp) -----------------------------------------------

template <> struct FieldCodec<bool> {
    static bool Read(bool& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const bool& v, SaveContext&);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(T& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const T& v, SaveContext&);
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(T& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const T& v, SaveContext&);
};

template <> struct FieldCodec<std::string> {
    static bool Read(std::string& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const std::string& v, SaveContext&);
};

/// [x, y]
template <> struct FieldCodec<Vec2> {
    static bool Read(Vec2& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const Vec2& v, SaveContext&);
};

/// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels in 0..1
template <> struct FieldCodec<Color> {
    static bool Read(Color& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const Color& v, SaveContext&);
};

/// [x, y, w, h]
template <> struct FieldCodec<Rect> {
    static bool Read(Rect& out, const Json& j, LoadContext&, std::string& error);
    static Json Write(const Rect& v, SaveContext&);
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(std::vector<T>& out, const Json& j, LoadContext& ctx, std::string& error);
    static Json Write(const std::vector<T>& v, SaveContext& ctx);
};

/// An object or component reference inside the same file, by path (see LoadContext::DeferReference).
/// A component reference names the object; the first component of the handle's type on it is taken, or the
/// k-th with {"path": "A/B", "index": k}.
template <class T> struct FieldCodec<Handle<T>> {
    static bool Read(Handle<T>& out, const Json& j, LoadContext& ctx, std::string& error);
    static Json Write(const Handle<T>& v, SaveContext& ctx);
};

/// An asset field (a sprite, a material, a prefab...), written as its address.
template <class T> struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(std::shared_ptr<T>& out, const Json& j, LoadContext& ctx, std::string& error);
    static Json Write(const std::shared_ptr<T>& v, SaveContext& ctx);
};

/// Reads a JSON object into a struct's declared fields (see DeclareStruct in ComponentRegistry.h); unknown
/// keys and bad values are errors. Give a struct this codec in its header:
///     template <> struct eng::FieldCodec<StageSlot> : eng::StructCodec<StageSlot> {};
template <class S> struct StructCodec {
    static bool Read(S& out, const Json& j, LoadContext& ctx, std::string& error);
    static Json Write(const S& v, SaveContext& ctx);
};

} // namespace eng
