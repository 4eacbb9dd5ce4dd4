#pragma once
// A throw-away certificate authority and a server certificate it signed, made with the backend's
// Server/CertificateAuthority when a test starts and written as PEM files into a folder of their own.
#include <string>
#include <vector>

namespace Tests::Data {

class TestCertificates {
public:
    // names: the server certificate's DNS names; 127.0.0.1 is always added.
    explicit TestCertificates(const std::vector<std::string>& names);
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::string& CaFile() const { return _caFile; }
    const std::string& CertificateFile() const { return _certFile; }
    const std::string& KeyFile() const { return _keyFile; }

private:
    std::string _dir;
    std::string _caFile;
    std::string _certFile;
    std::string _keyFile;
};

} // namespace Tests::Data
