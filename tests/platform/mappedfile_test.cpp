// A file's bytes through a mapping: the same bytes as the file, and the errors name the file.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/mappedfile.h"
#include "support/enginefixture.h"

namespace {

TEST(MappedFile, GivesTheFileBytesOrSaysWhyNot) {
    nstest::TempDir dir;
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    const auto path = dir.write("fonts/some.ttf", bytes);
    auto f = engine::MappedFile::open(path);
    ASSERT_TRUE(f) << f.message();
    ASSERT_EQ((*f)->size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((*f)->data()), (*f)->size()), bytes);

    for (const char* name : {"missing.ttf", "empty.ttf"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "empty.ttf") dir.write(name, "");
        auto none = engine::MappedFile::open(dir.path() / name);
        EXPECT_FALSE(none);
        EXPECT_NE(none.message().find(name), std::string::npos) << none.message();
    }
}

}  // namespace
