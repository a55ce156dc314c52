// Signatures made by Debian's minisign tool, checked by the update module.
#include <gtest/gtest.h>

#include "minisign_verify.h"
#include "test_files.h"
#include "update_commands.h"

namespace murra::update {
namespace {

using testing::ScratchFolder;

class MinisignVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = testing::make_key(folder_.path(), "release");
    other_ = testing::make_key(folder_.path(), "other");
    data_ = std::string(100000, 'p') + "package bytes";
    testing::write_bytes(file_, data_);
    auto key = read_signing_key(key_.setting);
    ASSERT_TRUE(key) << key.error();
    signing_key_ = key.value();
  }

  ScratchFolder folder_;
  testing::TestKey key_;
  testing::TestKey other_;
  std::string data_;
  std::filesystem::path file_ = folder_.path() / "package.tar.gz";
  SigningKey signing_key_;
};

TEST_F(MinisignVerify, AcceptsBothSignatureForms) {
  for (bool legacy : {false, true}) {
    const std::string signature = testing::sign(key_, file_, legacy);
    EXPECT_EQ(verify_signature(signing_key_, signature, data_), std::nullopt) << legacy;
    const Problem tampered = verify_signature(signing_key_, signature, data_ + "x");
    ASSERT_TRUE(tampered) << legacy;
    EXPECT_EQ(*tampered, "the update package does not match its signature");
  }
}

TEST_F(MinisignVerify, RefusesAnotherKeysSignature) {
  const std::string signature = testing::sign(other_, file_);
  EXPECT_EQ(verify_signature(signing_key_, signature, data_),
            "the update was signed with a different key");
}

TEST_F(MinisignVerify, RefusesAChangedTrustedComment) {
  testing::sign(key_, file_);
  std::string text = testing::read_bytes(file_.string() + ".minisig");
  const std::size_t comment = text.find("\ntrusted comment: ") + 18;
  text.insert(comment, "x");
  EXPECT_EQ(verify_signature(signing_key_, testing::base64(text), data_),
            "the update signature's trusted comment does not match its signature");
}

TEST_F(MinisignVerify, RefusesMalformedInput) {
  EXPECT_FALSE(read_signing_key("not base64!"));
  EXPECT_FALSE(read_signing_key(testing::base64("untrusted comment: x\nAAAA\n")));
  EXPECT_TRUE(verify_signature(signing_key_, "", data_));
  EXPECT_TRUE(verify_signature(signing_key_, testing::base64("untrusted comment: x\n"), data_));
}

TEST(CompiledUpdateSettings, CarryTheReleaseKeyAndEndpoint) {
  const UpdateSettings settings = compiled_update_settings();
  EXPECT_EQ(settings.current_version, "0.2.4");
  EXPECT_EQ(settings.public_key.size(), 152u);
  EXPECT_TRUE(read_signing_key(settings.public_key));
  EXPECT_FALSE(settings.service_base_url.empty());
  EXPECT_EQ(settings.profile.update_target, "linux");
}

}  // namespace
}  // namespace murra::update
