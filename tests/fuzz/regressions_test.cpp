// SPDX-License-Identifier: MIT
// Every input the fuzzers found a fault with is kept in regressions/<reader>/ and goes through
// that reader's check again here; a broken promise aborts this test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "reader_checks.h"

namespace {

namespace fs = std::filesystem;

struct KeptInput {
    fuzz::NamedCheck reader;
    fs::path file;
};

// One case per kept file, in the readers' order and then by name.
std::vector<KeptInput> keptInputs() {
    std::vector<KeptInput> inputs;
    for (const fuzz::NamedCheck& reader : fuzz::readerChecks) {
        const fs::path folder = fs::path(TOLVIN_SOURCE_DIR) / "tests/fuzz/regressions" / reader.name;
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) inputs.push_back({reader, file});
    }
    return inputs;
}

class KeptInputs : public ::testing::TestWithParam<KeptInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInputs);

TEST_P(KeptInputs, KeepTheReadersPromises) {
    const KeptInput& kept = GetParam();
    std::ifstream file(kept.file, std::ios::binary);
    ASSERT_TRUE(file) << kept.file;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    kept.reader.check(bytes.data(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Readers, KeptInputs, ::testing::ValuesIn(keptInputs()),
                         [](const ::testing::TestParamInfo<KeptInput>& info) {
                             std::string name = std::string(info.param.reader.name) + "_" + info.param.file.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
