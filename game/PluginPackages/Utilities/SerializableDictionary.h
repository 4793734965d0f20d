#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

/// A dictionary that a serializer stores as two parallel lists, `keys` and `values`: it mirrors its
/// entries into the lists just before it is written (OnBeforeSerialize) and rebuilds its entries
/// from them just after it is read (OnAfterDeserialize). Between those two moments the entries are
/// the truth. to_json/from_json below do both steps for a JSON object {"keys": [...], "values": [...]},
/// and so does the field codec that lets a component hold one in a prefab or scene file.
template <typename TKey, typename TValue> class SerializableDictionary : public std::map<TKey, TValue> {
public:
    using Base = std::map<TKey, TValue>;

    SerializableDictionary() = default;
    /// Copies the source's entries (none when it is null).
    explicit SerializableDictionary(const Base* dictionary) {
        if (!dictionary)
            return;
        keys.clear();
        values.clear();
        for (const auto& [key, value] : *dictionary) {
            keys.push_back(key);
            values.push_back(value);
            this->emplace(key, value);
        }
    }

    /// Entries into the two lists.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [key, value] : *this) {
            keys.push_back(key);
            values.push_back(value);
        }
    }

    /// The two lists into the entries. Lists of different lengths are logged and only the complete
    /// pairs restored; a key that occurs again is logged and its later pair left out.
    void OnAfterDeserialize() {
        this->clear();
        if (keys.size() != values.size()) {
            eng::Log::Error("Tried to deserialize a SerializableDictionary, but the amount of keys (" +
                            std::to_string(keys.size()) + ") does not match the number of values (" +
                            std::to_string(values.size()) + ") which indicates that something went wrong");
        }
        const std::size_t pairs = keys.size() < values.size() ? keys.size() : values.size();
        for (std::size_t i = 0; i < pairs; ++i) {
            if (!this->emplace(keys[i], values[i]).second) {
                eng::Log::Error("Tried to deserialize a SerializableDictionary, but the key at position " +
                                std::to_string(i) + " is already present; that pair is left out");
            }
        }
    }

    /// The serialized mirror, as the serializer reads and writes it.
    std::vector<TKey>& Keys() { return keys; }
    std::vector<TValue>& Values() { return values; }

private:
    std::vector<TKey> keys;
    std::vector<TValue> values;
};

template <typename TKey, typename TValue>
void to_json(nlohmann::json& j, const SerializableDictionary<TKey, TValue>& dictionary) {
    SerializableDictionary<TKey, TValue> copy = dictionary;
    copy.OnBeforeSerialize();
    j = nlohmann::json{{"keys", copy.Keys()}, {"values", copy.Values()}};
}

/// Reads {"keys": [...], "values": [...]}; a missing or non-list member counts as an empty list.
template <typename TKey, typename TValue>
void from_json(const nlohmann::json& j, SerializableDictionary<TKey, TValue>& dictionary) {
    dictionary.Keys().clear();
    dictionary.Values().clear();
    if (j.is_object()) {
        if (auto k = j.find("keys"); k != j.end() && k->is_array())
            dictionary.Keys() = k->template get<std::vector<TKey>>();
        if (auto v = j.find("values"); v != j.end() && v->is_array())
            dictionary.Values() = v->template get<std::vector<TValue>>();
    }
    dictionary.OnAfterDeserialize();
}

/// A component field holding a SerializableDictionary reads and writes the two-list form.
template <typename TKey, typename TValue> struct eng::FieldCodec<SerializableDictionary<TKey, TValue>> {
    static bool Read(SerializableDictionary<TKey, TValue>& out, const Json& j, LoadContext& ctx,
                     std::string& error) {
        if (!j.is_object())
            return error = "expected {\"keys\": [...], \"values\": [...]}", false;
        out.Keys().clear();
        out.Values().clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string inner;
            if (it.key() == "keys") {
                if (!FieldCodec<std::vector<TKey>>::Read(out.Keys(), it.value(), ctx, inner))
                    return error = "keys: " + inner, false;
            } else if (it.key() == "values") {
                if (!FieldCodec<std::vector<TValue>>::Read(out.Values(), it.value(), ctx, inner))
                    return error = "values: " + inner, false;
            } else {
                return error = "unknown field \"" + it.key() + "\"", false;
            }
        }
        out.OnAfterDeserialize();
        return true;
    }
    static Json Write(const SerializableDictionary<TKey, TValue>& v, SaveContext& ctx) {
        SerializableDictionary<TKey, TValue> copy = v;
        copy.OnBeforeSerialize();
        Json o = Json::object();
        o["keys"] = FieldCodec<std::vector<TKey>>::Write(copy.Keys(), ctx);
        o["values"] = FieldCodec<std::vector<TValue>>::Write(copy.Values(), ctx);
        return o;
    }
};
