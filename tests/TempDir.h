/*
 * Makes a uniquely named directory under the system temp directory when constructed and deletes it
 * with everything in it when destroyed. Helpers write and read whole files in it by name, in
 * binary mode.
 */
#pragma once
// A fresh directory under the system temp directory, removed with the object.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace cf::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random_device draws are joined in decimal to form the name, which makes a clash
        // between concurrent test runs unlikely.
        m_path = std::filesystem::temp_directory_path() / ("cf-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing; a removal that fails is left as
        // it is.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream truncates the file, writes, and closes at the end of the statement.
        // Binary mode keeps Windows from adding carriage returns.
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        // A missing file reads as an empty string, because the stream fails and the iterator range
        // is empty.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
};

}  // namespace cf::test
