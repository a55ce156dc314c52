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
  // Each test gets two fresh key pairs in its own scratch folder. file_ holds the same 100013
  // bytes as data_, because sign() signs the file while verifySignature takes the bytes.
  void SetUp() override {
    key_ = testing::makeKey(folder_.path(), "release");
    other_ = testing::makeKey(folder_.path(), "other");
    data_ = std::string(100000, 'p') + "package bytes";
    testing::writeBytes(file_, data_);
    auto key = readSigningKey(key_.setting);
    ASSERT_TRUE(key) << key.error();
    signingKey_ = key.value();
  }

  ScratchFolder folder_;
  testing::TestKey key_;
  testing::TestKey other_;
  std::string data_;
  // This initialiser runs after folder_ because members are built in declaration order; moving the
  // field above folder_ would call path() on an unbuilt folder.
  std::filesystem::path file_ = folder_.path() / "package.tar.gz";
  SigningKey signingKey_;
};

TEST_F(MinisignVerify, AcceptsBothSignatureForms) {
  // legacy adds minisign's -l flag in sign(), so both signature forms must give the same results
  // and the same mismatch message.
  for (bool legacy : {false, true}) {
    const std::string signature = testing::sign(key_, file_, legacy);
    EXPECT_TRUE(verifySignature(signingKey_, signature, data_)) << legacy;
    const auto tampered = verifySignature(signingKey_, signature, data_ + "x");
    ASSERT_FALSE(tampered) << legacy;
    EXPECT_EQ(tampered.error(), "the update package does not match its signature");
  }
}

TEST_F(MinisignVerify, RefusesAnotherKeysSignature) {
  const std::string signature = testing::sign(other_, file_);
  EXPECT_EQ(verifySignature(signingKey_, signature, data_).error(),
            "the update was signed with a different key");
}

TEST_F(MinisignVerify, RefusesAChangedTrustedComment) {
  testing::sign(key_, file_);
  std::string text = testing::readBytes(file_.string() + ".minisig");
  // 18 is the length of "\ntrusted comment: ", so the "x" lands at the start of the comment text
  // and leaves the signature lines untouched.
  const std::size_t comment = text.find("\ntrusted comment: ") + 18;
  text.insert(comment, "x");
  EXPECT_EQ(verifySignature(signingKey_, testing::base64(text), data_).error(),
            "the update signature's trusted comment does not match its signature");
}

TEST_F(MinisignVerify, RefusesMalformedInput) {
  EXPECT_FALSE(readSigningKey("not base64!"));
  EXPECT_FALSE(readSigningKey(testing::base64("untrusted comment: x\nAAAA\n")));
  EXPECT_FALSE(verifySignature(signingKey_, "", data_));
  EXPECT_FALSE(verifySignature(signingKey_, testing::base64("untrusted comment: x\n"), data_));
}

TEST_F(MinisignVerify, TheReleaseStepSignsTheVersionIntoTheTrustedComment) {
  const auto trusted = verifySignature(signingKey_, testing::release(key_, file_, "0.3.0"), data_);
  ASSERT_TRUE(trusted);
  EXPECT_EQ(signedVersion(trusted.value()), "0.3.0");
  // minisign's own comment names no version.
  const auto plain = verifySignature(signingKey_, testing::sign(key_, file_), data_);
  ASSERT_TRUE(plain);
  EXPECT_EQ(signedVersion(plain.value()), std::nullopt);
  // The version is read from a tab-separated "version:" field; with a space after the colon there
  // is no match.
  EXPECT_EQ(signedVersion("timestamp:1\tversion:1.2.3\tfile:x"), "1.2.3");
  EXPECT_EQ(signedVersion("version: 1.2.3"), std::nullopt);
}

TEST(CompiledUpdateSettings, CarryTheReleaseKeyAndEndpoint) {
  const UpdateSettings settings = compiledUpdateSettings();
  EXPECT_EQ(settings.currentVersion, "0.2.4");
  EXPECT_EQ(settings.publicKey.size(), 152u);
  // publicKey is in the base64 setting form that readSigningKey also receives in SetUp.
  EXPECT_TRUE(readSigningKey(settings.publicKey));
  EXPECT_FALSE(settings.serviceBaseUrl.empty());
  EXPECT_EQ(settings.profile.updateTarget, "linux");
}

}  // namespace
}  // namespace murra::update
