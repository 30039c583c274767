#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"

namespace {

using rtl::Resources;

TEST(Resources, InstallFindReplaceRemove) {
    EXPECT_FALSE(Resources::Exists("TestBlob"));
    Resources::Install("TestBlob", {1, 2, 3});
    EXPECT_TRUE(Resources::Exists("TestBlob"));
    auto bytes = Resources::Find("TestBlob");
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), (std::vector<unsigned char>{1, 2, 3}));
    Resources::Install("TestBlob", {9});
    EXPECT_EQ(Resources::Find("TestBlob").size(), 1u);
    Resources::Remove("TestBlob");
    EXPECT_FALSE(Resources::Exists("TestBlob"));
}

TEST(Resources, InstalledTakesPrecedenceOverEmbedded) {
    static const unsigned char embedded[] = {'e'};
    Resources::RegisterEmbedded("TestShadowed", embedded);
    Resources::Install("TestShadowed", {'i'});
    EXPECT_EQ(Resources::Find("TestShadowed")[0], 'i');
    Resources::Remove("TestShadowed");
}

TEST(Resources, MissingNamesTheResource) {
    try {
        Resources::Find("NoSuchResource");
        FAIL() << "no error";
    } catch (const rtl::EResNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchResource"), std::string::npos);
    }
    EXPECT_THROW(rtl::TResourceStream("NoSuchResource"), rtl::EResNotFound);
}

TEST(ResourceStream, SavesAndOutlivesReplacement) {
    TempFolder tmp;
    Resources::Install("TestStream", {'a', 'b', 0, 'c'});
    rtl::TResourceStream stream("TestStream");
    Resources::Install("TestStream", {'x'});  // the stream keeps what it opened
    EXPECT_EQ(stream.Size(), 4u);
    const std::string path = rtl::TPath::Combine(tmp.Path(), "db.bin");
    stream.SaveToFile(path);
    EXPECT_EQ(rtl::TFile::ReadAllText(path), std::string("ab\0c", 4));
    Resources::Remove("TestStream");
}

TEST(ResourceStream, SaveIntoMissingFolderNamesThePath) {
    TempFolder tmp;
    Resources::Install("TestStream2", {'a'});
    const std::string path = tmp.Path() + "/missing/db.bin";
    try {
        rtl::TResourceStream("TestStream2").SaveToFile(path);
        FAIL() << "no error";
    } catch (const rtl::EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    Resources::Remove("TestStream2");
}

}  // namespace
