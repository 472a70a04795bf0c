// The payload resource lookup: the language module first, then the executable; read from the
// executable's file where it can be.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>

#include "engine/resource_stream.h"
#include "support/file_range_stream.h"
#include "support/handles.h"
#include "support/image_file.h"
#include "support/resource_bytes.h"
#include "support/ui_language.h"
#include "tests/common/test_environment.h"

namespace {

std::string Contents(std::istream& stream) {
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class ResourceStream : public ::testing::Test {
protected:
    void TearDown() override { cv::set_ui_language(saved_); }
    cv::ui_language saved_ = cv::current_ui_language();
};

TEST_F(ResourceStream, ExecutableAnswersWhileNoLanguageModuleIsSet) {
    cv::set_ui_language({});
    const auto stream = cv::open_resource_stream(260, 134);
    ASSERT_TRUE(stream->good());
    EXPECT_EQ(Contents(*stream), "executable");
}

std::string Loaded(unsigned name) {
    const cv::resource_bytes loaded =
        cv::find_resource_bytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(name));
    return loaded.data ? std::string(static_cast<const char*>(loaded.data), loaded.size) : std::string();
}

// The file's bytes at the computed offset are the loaded resource's bytes.
TEST_F(ResourceStream, ExecutableResourceIsReadFromTheFile) {
    const cv::unique_file own = cv::open_image_file(::GetModuleHandleW(nullptr));
    ASSERT_TRUE(own);
    const auto stream = cv::open_resource_stream(260, 135, own.get());
    EXPECT_NE(dynamic_cast<cv::file_range_stream*>(stream.get()), nullptr);
    EXPECT_EQ(Contents(*stream), Loaded(135));
}

// Without the image's own file the loaded bytes are read, never a file found by name.
TEST_F(ResourceStream, WithoutTheImageFileTheLoadedBytesAreRead) {
    const auto stream = cv::open_resource_stream(260, 135);
    EXPECT_EQ(dynamic_cast<cv::file_range_stream*>(stream.get()), nullptr);
    EXPECT_EQ(Contents(*stream), Loaded(135));
}

// A data-file module has no image layout to map back to its file: its mapped bytes are read.
TEST_F(ResourceStream, LanguageModuleComesFirstThenTheExecutable) {
    cv::unique_module language(::LoadLibraryExW((test::ProgramFolder() + L"resource_language.dll").c_str(), nullptr,
                                                LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(language);
    cv::ui_language withModule = saved_;
    withModule.resourceModule = language.get();
    cv::set_ui_language(withModule);

    const auto fromLanguage = cv::open_resource_stream(260, 134);
    EXPECT_EQ(Contents(*fromLanguage), "language module");
    const auto fromExecutable = cv::open_resource_stream(260, 135);
    EXPECT_EQ(Contents(*fromExecutable), "only in the executable");
}

TEST_F(ResourceStream, MissingResourceGivesAnEmptyFailedStream) {
    const auto stream = cv::open_resource_stream(260, 999);
    EXPECT_FALSE(stream->good());
    EXPECT_EQ(stream->rdbuf()->in_avail(), -1);
}

TEST_F(ResourceStream, StreamSeeksBackToTheStart) {
    const auto stream = cv::open_resource_stream(260, 135);
    EXPECT_EQ(Contents(*stream), "only in the executable");
    stream->clear();
    stream->seekg(0);
    EXPECT_EQ(stream->get(), 'o');
}

}  // namespace
