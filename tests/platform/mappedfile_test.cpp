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
    std::string error;
    auto f = engine::MappedFile::open(path, &error);
    ASSERT_TRUE(f) << error;
    ASSERT_EQ(f->size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data()), f->size()), bytes);

    for (const char* name : {"missing.ttf", "empty.ttf"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "empty.ttf") dir.write(name, "");
        error.clear();
        EXPECT_EQ(engine::MappedFile::open(dir.path() / name, &error), nullptr);
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

}  // namespace
