#pragma once
// For a test whose program writes into its runtime tree (the options dialog saves into
// cfg/ZarnMP.cfg): a private copy of the tree to run in, so suites running side by side
// never read each other's writes. cfg/ is copied, everything else linked.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport {

class PrivateRunTree {
public:
    PrivateRunTree() {
        namespace fs = std::filesystem;
        std::error_code ec;
        _original = fs::current_path(ec);
        std::string pattern = (fs::temp_directory_path(ec) / "zarnival-run-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        _copy = pattern;
        for (const fs::directory_entry& entry : fs::directory_iterator(_original, ec)) {
            const fs::path target = _copy / entry.path().filename();
            if (entry.path().filename() == "cfg")
                fs::copy(entry.path(), target, fs::copy_options::recursive, ec);
            else
                fs::create_symlink(entry.path(), target, ec);
        }
        fs::current_path(_copy, ec);
    }
    ~PrivateRunTree() {
        std::error_code ec;
        std::filesystem::current_path(_original, ec);
        if (!_copy.empty())
            std::filesystem::remove_all(_copy, ec);
    }
    PrivateRunTree(const PrivateRunTree&) = delete;
    PrivateRunTree& operator=(const PrivateRunTree&) = delete;

private:
    std::filesystem::path _original;
    std::filesystem::path _copy;
};

} // namespace testsupport
