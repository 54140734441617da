// Secret masking checked against the scanner: no value the scanner hands over after a key word
// survives in the masked line, whatever blank, control character or quote surrounds it.
#include <gtest/gtest.h>

#include <strings.h>
#include <string>
#include <vector>

#include "app/CmdToolManager.h"
#include "command/TokenIds.h"
#include "frontend/SecretMask.h"
#include "frontend/lexer/Scanner.h"

namespace {

bool isKeyWord(const std::string& text) {
    for (const char* word : {"SECURITYKEY", "OLDSECURITYKEY", "PASSPHRASE", "OLDPASSPHRASE"})
        if (strcasecmp(text.c_str(), word) == 0) return true;
    return false;
}

// The values the scanner takes for key words: the first constant after each key word.
std::vector<std::string> scannedSecrets(const std::string& line, bool newSyntax) {
    bool saved = g_newSyntax;
    g_newSyntax = newSyntax;
    testing::internal::CaptureStdout();  // the scanner echoes characters no rule takes
    ArrayList<Token*>* list = startTokenList(line.c_str());
    void* scanner = createScanner();
    const char* value = nullptr;
    for (int guard = 0; guard < 200 && scanToken(&value, scanner) != 0; ++guard) {}
    destroyScanner(scanner);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> secrets;
    bool afterKeyWord = false;
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        Token* t = list->get(i);
        std::string text = t->getValue()->toString();
        if (isKeyWord(text)) {
            afterKeyWord = true;
        } else if (afterKeyWord && t->getId() == TOKEN_ALPHANUM_CONSTANT) {
            secrets.push_back(text);
            afterKeyWord = false;
        }
        delete t;
    }
    delete list;
    g_tokenList = nullptr;
    g_newSyntax = saved;
    return secrets;
}

std::string normalized(const std::string& raw) {
    std::string line;
    CmdToolManager::getInstance()->normalizeCommand(raw.c_str(), line);
    return line;
}

// Every secret the scanner finds is gone from the masked line; returns how many there were.
size_t expectMasked(const std::string& raw, bool newSyntax) {
    std::string line = normalized(raw);
    std::string masked = maskSecrets(line);
    std::vector<std::string> secrets = scannedSecrets(line, newSyntax);
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        EXPECT_EQ(masked.find(secret), std::string::npos) << "line [" << line << "] masked [" << masked << "]";
    }
    return secrets.size();
}

}  // namespace

TEST(SecretMask, EveryByteAroundTheKeyWordIsMaskedAsTheScannerReadsIt) {
    size_t scanned = 0;
    for (int b = 1; b < 256; ++b) {
        const std::string c(1, static_cast<char>(b));
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) continue;
        scanned += expectMasked("/c0 set " + c + "securitykey=TopSecret1 keyid=k1", true);
        scanned += expectMasked("/c0 set securitykey" + c + "=TopSecret1 keyid=k1", true);
        scanned += expectMasked("/c0 set securitykey=" + c + "TopSecret1 keyid=k1", true);
        scanned += expectMasked("/c0 set securitykey=Top" + c + "Secret1 keyid=k1", true);
        scanned += expectMasked("-CreateSecurityKey -SecurityKey " + c + "TopSecret1 -a0", false);
    }
    // Most of the lines do hand a value over, so the check is not empty.
    EXPECT_GT(scanned, 800u);
}

TEST(SecretMask, FormsOfTheIssueAndQuotedValues) {
    struct Case {
        const char* raw;
        const char* masked;  // the normalised line after masking
    } cases[] = {
        {"/c0 set \vsecuritykey=TopSecret1 keyid=k1", "/ c 0 set \vsecuritykey=******** keyid=k1"},
        {"/c0 set \fsecuritykey=TopSecret1 keyid=k1", "/ c 0 set \fsecuritykey=******** keyid=k1"},
        {"/c0 set \rsecuritykey=TopSecret1 keyid=k1", "/ c 0 set \rsecuritykey=******** keyid=k1"},
        {"/c0 set \nsecuritykey=TopSecret1 keyid=k1", "/ c 0 set \nsecuritykey=******** keyid=k1"},
        {"/c0 set securitykey=\"Ab1\"Cd1 keyid=k1", "/ c 0 set securitykey=******** keyid=k1"},
        {"/c0 set securitykey=\"a b\" keyid=k1", "/ c 0 set securitykey=******** keyid=k1"},
        {"/c0 set securitykey = \t TopSecret1 keyid=k1", "/ c 0 set securitykey = \t ******** keyid=k1"},
        {"/c0 set securitykey==TopSecret1", "/ c 0 set securitykey==********"},
        {"/c0 set securitykey:TopSecret1", "/ c 0 set securitykey:********"},
        {"/c0 set securitykey=Top\vSecret1 keyid=k1", "/ c 0 set securitykey=******** keyid=k1"},
        {"/c0 set PassPhrase=Phrase22 OldSecurityKey=Old33", "/ c 0 set PassPhrase=******** OldSecurityKey=********"},
        {"/c0 set securitykey5=TopSecret1", "/ c 0 set securitykey********"},
        {"/c0 set securitykeyid=k1", "/ c 0 set securitykeyid=k1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskSecrets(normalized(c.raw)), c.masked) << c.raw;
        expectMasked(c.raw, true);
    }
}
