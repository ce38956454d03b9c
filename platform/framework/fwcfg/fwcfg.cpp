// fwcfg enc|dec FILE: enciphers or deciphers a configuration file in place with the key
// setting (FW_CFG_KEY, else the file named by FW_CFG_KEYFILE, default cfg/fw.key).
#include "framework/config/ConfigCipher.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Binary mode keeps every byte as it is, which ciphertext needs.
bool ReadAll(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The temporary file lies beside the target because rename cannot move a file to another file
// system.
bool WriteAll(const std::string& path, const std::string& data) {
    const std::string temp = path + ".fwcfg-tmp";
    {
        // The stream lives in its own block so that it is closed, and its buffer written out,
        // before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(data.data(), static_cast<std::streamsize>(data.size())))
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Exit code 2 stands for wrong usage; failures of the work itself give 1.
int Usage() {
    std::fprintf(stderr, "usage: fwcfg enc|dec FILE\n");
    return 2;
}

} // namespace

// Arguments, key and the file's present state are checked first, and the result is built whole in
// memory, so each of those failures ends the run before WriteAll touches the disk.
int main(int argc, char** argv) {
    if (argc != 3)
        return Usage();
    const bool encipher = std::strcmp(argv[1], "enc") == 0;
    if (!encipher && std::strcmp(argv[1], "dec") != 0)
        return Usage();
    const std::string key = fw::cfg::KeySetting();
    if (key.empty()) {
        std::fprintf(stderr, "fwcfg: no key (set FW_CFG_KEY or FW_CFG_KEYFILE)\n");
        return 1;
    }
    std::string bytes;
    if (!ReadAll(argv[2], bytes)) {
        std::fprintf(stderr, "fwcfg: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string result;
    if (encipher) {
        // A second pass would encipher the ciphertext again, and one dec would no longer bring the
        // text back.
        if (fw::cfg::IsEnciphered(bytes)) {
            std::fprintf(stderr, "fwcfg: %s is already enciphered\n", argv[2]);
            return 1;
        }
        result = fw::cfg::Encipher(bytes, key);
    } else if (!fw::cfg::IsEnciphered(bytes)) {
        std::fprintf(stderr, "fwcfg: %s is not enciphered\n", argv[2]);
        return 1;
    } else if (!fw::cfg::Decipher(bytes, key, result)) {
        std::fprintf(stderr, "fwcfg: %s cannot be deciphered\n", argv[2]);
        return 1;
    }
    if (!WriteAll(argv[2], result)) {
        std::fprintf(stderr, "fwcfg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
