/*
 * Loads and saves event handlers bound in files, and calls them by component and method name.
 * Registration fills one shared table of invokers keyed by that pair of names; `Read` refuses a
 * binding whose pair is not in it, and `Invoke` looks the pair up again when the event fires.
 * `Invoke` then finds a matching component on the target object and passes it either the binding's
 * fixed argument or the event's own. `InvokeAll` does this for a whole list and keeps a failing
 * handler from stopping the others.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace eng {

bool FieldCodec<PersistentCall>::Read(PersistentCall& out, const Json& j, LoadContext& ctx,
                                      std::string& error) {
    if (!j.is_object())
        return error = "expected {\"target\", \"component\", \"method\"}", false;
    // Starts from an empty call, so an argument left from earlier contents can't survive when the
    // file gives none.
    out = PersistentCall{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "target") {
            std::string inner;
            if (!FieldCodec<Handle<GameObject>>::Read(out.target, v, ctx, inner))
                return error = "target: " + inner, false;
        } else if (key == "component" || key == "method") {
            if (!v.is_string())
                return error = key + ": expected a string", false;
            (key == "component" ? out.component : out.method) = v.get<std::string>();
        } else if (key == "int") {
            if (!v.is_number_integer())
                return error = "int: expected a whole number", false;
            // The argument holds one value; if several argument keys are present, the last one
            // visited wins.
            out.argument = v.get<int>();
        } else if (key == "float") {
            // Whole numbers pass too, and are stored as a float.
            if (!v.is_number())
                return error = "float: expected a number", false;
            out.argument = v.get<float>();
        } else if (key == "bool") {
            if (!v.is_boolean())
                return error = "bool: expected true or false", false;
            out.argument = v.get<bool>();
        } else if (key == "string") {
            if (!v.is_string())
                return error = "string: expected a string", false;
            out.argument = v.get<std::string>();
        } else {
            // A misspelt key fails the load instead of being dropped silently.
            return error = "unknown key \"" + key + "\"", false;
        }
    }
    if (out.component.empty() || out.method.empty())
        return error = "needs \"component\" and \"method\"", false;
    // Methods must be registered before a file that binds them is read. The target is not required
    // here; `Invoke` reports it if it is missing.
    if (!UIMethods::Has(out.component, out.method))
        return error = "no method \"" + out.method + "\" is registered for \"" + out.component + "\"", false;
    return true;
}

Json FieldCodec<PersistentCall>::Write(const PersistentCall& v, SaveContext& ctx) {
    Json o = Json::object();
    o["target"] = FieldCodec<Handle<GameObject>>::Write(v.target, ctx);
    o["component"] = v.component;
    o["method"] = v.method;
    // The variant holds one alternative, so at most one of these keys is written. An empty
    // argument writes none, and reads back as empty.
    if (auto* i = std::get_if<int>(&v.argument))
        o["int"] = *i;
    if (auto* f = std::get_if<float>(&v.argument))
        o["float"] = *f;
    if (auto* b = std::get_if<bool>(&v.argument))
        o["bool"] = *b;
    if (auto* s = std::get_if<std::string>(&v.argument))
        o["string"] = *s;
    return o;
}

std::map<std::pair<std::string, std::string>, UIMethods::Invoker>& UIMethods::Table() {
    // Built on first use, so static initialisers in other source files can register methods
    // whatever order they run in.
    static std::map<std::pair<std::string, std::string>, Invoker> table;
    return table;
}

bool UIMethods::Add(const std::string& component, const std::string& method, Invoker invoker) {
    // Registering the same pair again replaces the earlier invoker. The constant result lets a
    // registration initialise a static variable.
    Table()[{component, method}] = std::move(invoker);
    return true;
}

bool UIMethods::Has(const std::string& component, const std::string& method) {
    return Table().count({component, method}) > 0;
}

namespace {
// Whether a component's registered type is `name` or derives from it (through registered bases).
bool IsOfType(const Component& c, const std::string& name) {
    const ComponentRegistry& reg = ComponentRegistry::Get();
    // Climbs one registered base at a time and stops at an empty or unregistered base name. A
    // binding that names a base type therefore also matches a component of a derived type.
    for (const ComponentType* t = reg.FindFor(c); t; t = t->base.empty() ? nullptr : reg.Find(t->base))
        if (t->name == name)
            return true;
    return false;
}
} // namespace

void UIMethods::Invoke(const PersistentCall& call, const UIArgument& eventArgument) {
    auto it = Table().find({call.component, call.method});
    if (it == Table().end()) {
        Log::Error("UI event: no method \"" + call.method + "\" is registered for \"" + call.component +
                   "\"");
        return;
    }
    GameObject* target = call.target.Get();
    if (!target) {
        Log::Error("UI event: the target of " + call.component + "." + call.method + " is missing");
        return;
    }
    // Only the first matching component is called, even if the object has several.
    for (auto& c : target->components())
        if (IsOfType(*c, call.component)) {
            // A binding with "int": 2 passes 2 even when the event supplies 5; without a fixed
            // argument the handler gets 5.
            const UIArgument& arg =
                std::holds_alternative<std::monostate>(call.argument) ? eventArgument : call.argument;
            // The copy stays valid if the handler registers this same pair again and replaces the
            // table's entry while running.
            Invoker invoker = it->second;
            invoker(*c, arg);
            return;
        }
    Log::Error("UI event: '" + target->name + "' has no " + call.component + " for " + call.method);
}

void UIMethods::InvokeAll(const std::vector<PersistentCall>& calls, const UIArgument& eventArgument) {
    // A copy: a handler may destroy the widget that holds the list.
    std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& call : snapshot) {
        // The try sits inside the loop, so a handler that throws is logged and the next one still
        // runs.
        try {
            Invoke(call, eventArgument);
        } catch (const std::exception& e) {
            Log::Exception(e.what(), call.component + "." + call.method);
        } catch (...) {
            Log::Exception("unknown exception", call.component + "." + call.method);
        }
    }
}

} // namespace eng
