#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/// Sets an environment variable for the life of the object, then puts back what was there (or nothing).
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : key(std::move(name)) {
        if (const char* old = std::getenv(key.c_str()))
            previous = old;
        setenv(key.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(key.c_str(), previous->c_str(), 1);
        else
            unsetenv(key.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string key;
    std::optional<std::string> previous;
};
