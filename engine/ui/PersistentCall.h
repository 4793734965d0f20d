#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

/// The value an event hands to a bound method: nothing (a click), a bool (a toggle), an int (a page index).
using UIArgument = std::variant<std::monostate, int, float, bool, std::string>;

/// A handler bound to an event in a scene or prefab file: the target object, a registered component type on
/// it and a method registered for that type, with an optional fixed argument. In a file:
///     "onClick": [{"target": "Canvas/Popup", "component": "PopupPause", "method": "OnBtnHomeClicked"}]
///     "onClick": [{"target": "Stars/Star3", "component": "RateManager", "method": "OnStarClick", "int": 2}]
struct PersistentCall {
    Handle<GameObject> target;
    std::string component;
    std::string method;
    /// A fixed argument from the file ("int", "float", "bool" or "string" key); empty passes the event's own.
    UIArgument argument;
};

template <> struct FieldCodec<PersistentCall> {
    static bool Read(PersistentCall& out, const Json& j, LoadContext& ctx, std::string& error);
    static Json Write(const PersistentCall& v, SaveContext& ctx);
};

/// Methods that files may bind to UI events, by component type name and method name. Register them next to
/// the component's own registration:
///     static const bool methods = eng::UIMethods::Register<ScreenGame>("ScreenGame", "OnBtnPauseClicked",
///                                                                  &ScreenGame::OnBtnPauseClicked);
class UIMethods {
public:
    using Invoker = std::function<void(Component&, const UIArgument&)>;

    template <class T> static bool Register(const char* component, const char* method, void (T::*fn)()) {
        return Add(component, method, [fn](Component& c, const UIArgument&) {
            if (auto* t = dynamic_cast<T*>(&c))
                (t->*fn)();
        });
    }
    template <class T, class A>
    requires(std::is_same_v<A, int> || std::is_same_v<A, float> ||
             std::is_same_v<A, bool>) static bool Register(const char* component, const char* method,
                                                           void (T::*fn)(A)) {
        return Add(component, method, [fn](Component& c, const UIArgument& arg) {
            if (auto* t = dynamic_cast<T*>(&c))
                (t->*fn)(Convert<A>(arg));
        });
    }
    template <class T>
    static bool Register(const char* component, const char* method, void (T::*fn)(const std::string&)) {
        return Add(component, method, [fn](Component& c, const UIArgument& arg) {
            if (auto* t = dynamic_cast<T*>(&c))
                (t->*fn)(Convert<std::string>(arg));
        });
    }

    static bool Add(const std::string& component, const std::string& method, Invoker invoker);
    static bool Has(const std::string& component, const std::string& method);

    /// Calls one bound handler with the event's argument (the call's fixed argument wins when it has one).
    /// A missing target, component or method is logged in one line and skipped.
    static void Invoke(const PersistentCall& call, const UIArgument& eventArgument = {});
    static void InvokeAll(const std::vector<PersistentCall>& calls, const UIArgument& eventArgument = {});

    /// Converts an argument to a method's parameter type (0, false or "" when there is nothing to convert).
    template <class A> static A Convert(const UIArgument& arg) {
        if (auto* v = std::get_if<A>(&arg))
            return *v;
        if constexpr (std::is_same_v<A, std::string>) {
            return {};
        } else {
            if (auto* i = std::get_if<int>(&arg))
                return static_cast<A>(*i);
            if (auto* f = std::get_if<float>(&arg))
                return static_cast<A>(*f);
            if (auto* b = std::get_if<bool>(&arg))
                return static_cast<A>(*b);
            return A{};
        }
    }

private:
    static std::map<std::pair<std::string, std::string>, Invoker>& Table();
};

} // namespace eng
