#pragma once
// A publisher's key for the update tests: a fixed Ed25519 key pair whose
// private half exists only here, so tests sign archives as the publisher
// would and the client under test trusts its public half.

#include "update/Signature.h"

#include <nettle/eddsa.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace cf::test {

class TestSigner {
public:
    explicit TestSigner(std::uint8_t seed = 7) {
        for (std::size_t i = 0; i < sizeof m_private; ++i) m_private[i] = std::uint8_t(seed * 31 + i);
        ed25519_sha512_public_key(m_public.data(), m_private);
    }
    const update::PublicKey& publicKey() const { return m_public; }
    std::string sign(std::string_view message) const {
        std::string sig(update::kSignatureSize, '\0');
        ed25519_sha512_sign(m_public.data(), m_private, message.size(),
                            reinterpret_cast<const std::uint8_t*>(message.data()),
                            reinterpret_cast<std::uint8_t*>(sig.data()));
        return sig;
    }

private:
    std::uint8_t m_private[ED25519_KEY_SIZE];
    update::PublicKey m_public{};
};

}  // namespace cf::test
