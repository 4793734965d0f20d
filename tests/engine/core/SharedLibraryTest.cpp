/*
 * Looks up a present function, an absent one and one in a library that cannot be loaded, all
 * through Find. Failure comes back as null plus an error text naming the library and, for the
 * absent function, that name too.
 */
#include "engine/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(SharedLibrary, FindsAFunctionOrSaysWhatIsMissing) {
    std::string error;
    eng::SharedLibrary maths("libm.so.6");
    auto* cosine = reinterpret_cast<double (*)(double)>(maths.Find("cos", error));
    ASSERT_NE(cosine, nullptr) << error;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(maths.Find("no_such_function_here", error), nullptr);
    EXPECT_NE(error.find("libm.so.6"), std::string::npos) << error;
    EXPECT_NE(error.find("no_such_function_here"), std::string::npos) << error;

    error.clear();
    eng::SharedLibrary missing("libbg-not-installed.so.9");
    EXPECT_EQ(missing.Find("anything", error), nullptr);
    EXPECT_NE(error.find("cannot load libbg-not-installed.so.9"), std::string::npos) << error;
}

} // namespace
