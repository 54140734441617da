// Keys and pass phrases of old-style lines are hidden before the line is logged.
#include <gtest/gtest.h>

#include <string>

#include "frontend/SecretMask.h"

namespace {

TEST(LegacySecretMask, EveryKeyOptionOfTheOldSyntaxIsHidden) {
    struct Case {
        const char* line;
        const char* secrets[2];
    } cases[] = {
        {"-CreateSecurityKey -SecurityKey Zk1! -Passphrase Zp1 -KeyId id1 -a0 ", {"Zk1!", "Zp1"}},
        {"-ChangeSecurityKey -OldSecurityKey Zk0 -SecurityKey Zk1 -a0 ", {"Zk0", "Zk1"}},
        {"-ChangeSecurityKey -OldPassphrase Zp0 -Passphrase Zp1 -a0 ", {"Zp0", "Zp1"}},
        {"-ChangeSecurityKey -UseEKMS -oldpassphrase Zp0 -a0 ", {"Zp0", nullptr}},
        {"-VerifySecurityKey -SECURITYKEY \"Zk two\" -a0 ", {"Zk", nullptr}},
        {"-CfgForeign -Import -Passphrase Zp2 -a0 ", {"Zp2", nullptr}},
        // The line is logged normalised: a blank follows each "/" or "\" inside the key.
        {"-CreateSecurityKey -SecurityKey Zk/ 3\\ Zq -a0 ", {"3", "Zq"}},
    };
    for (const Case& c : cases) {
        std::string masked = maskSecrets(c.line);
        for (const char* secret : c.secrets) {
            if (secret != nullptr) {
                EXPECT_EQ(std::string::npos, masked.find(secret)) << masked;
            }
        }
        // The rest of the line stays readable in the log.
        EXPECT_NE(std::string::npos, masked.find("-a0")) << masked;
    }
    EXPECT_NE(std::string::npos, maskSecrets("-CreateSecurityKey -SecurityKey K -KeyId id1 -a0 ").find("id1"));
}

}  // namespace
