#pragma once

#include "host/web/WebPorts.h"

class Jacket;

namespace web {

// The jacket panel's port over the jacket stand-in, which may be called
// from any thread; attach and removal reach the meter as device
// notifications, as they would on the handheld.
class JacketPort : public JacketControl {
public:
    explicit JacketPort(Jacket& jacket) : m_jacket(jacket) {}

    JacketState State() const override;
    bool Attach(std::string& error) override;
    bool Detach(std::string& error) override;
    bool LoseCodec(std::string& error) override;
    bool SetSource(const std::string& form, std::string& error) override;

private:
    Jacket& m_jacket;
};

}  // namespace web
