#pragma once
// An extra check on the server certificate of an https request.
//
// The platform's standard validation (chain to a trusted root, validity dates, host name)
// always runs first and cannot be switched off or overridden: a handler is consulted only
// for a certificate that validation has already accepted, and can only refuse it.
//
// Called on the network thread, once per server connection that carries the request (a
// request with a handler never shares a connection with another request, so the handler
// always sees the certificate its own request travels under). It must not touch the scene.
#include <cstdint>
#include <vector>

namespace engine {

class CertificateHandler
{
public:
    virtual ~CertificateHandler() = default;
    // `certificateData`: the server's leaf certificate, DER encoded. False fails the request.
    virtual bool ValidateCertificate(const std::vector<uint8_t>& certificateData) { return true; }
};

} // namespace engine
