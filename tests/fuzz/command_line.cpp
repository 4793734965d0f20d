// Fuzzes the command-line reader: the input is split into arguments at NUL bytes and newlines. Whatever they
// are, reading them must not crash, and a refusal is one line that says why.
#include "app/AppOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::string> words{"balloon-guard"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(bytes[i]);
        if (c == '\0' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::vector<const char*> argv;
    for (auto& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);

    AppOptions options;
    std::string error;
    if (!ParseAppOptions(static_cast<int>(words.size()), argv.data(), options, error) &&
        (error.empty() || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
