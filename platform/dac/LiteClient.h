#pragma once
// What queries, scripts and user functions share: the connection they are bound to. A stored
// layout names the connection before the connection may exist; the name is resolved at first need
// among the components of the same owner.
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"

namespace dac {

class TLiteConnection;

class TLiteClient : public rtl::TComponent {
public:
    explicit TLiteClient(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
    ~TLiteClient() override;

    TLiteConnection* Connection() const;
    void Connection(TLiteConnection* connection);

    bool SetProperty(std::string_view name, const nlohmann::json& value) override;
    void Loaded() override;

protected:
    // The bound connection, resolved by name when needed; throws EDatabaseError when there is none.
    TLiteConnection& RequireConnection() const;

private:
    friend class TLiteConnection;
    void ConnectionGone() { connection_ = nullptr; }
    void ResolveByName() const;

    mutable TLiteConnection* connection_ = nullptr;
    mutable std::string connectionName_;  // set by a stored layout, cleared once resolved
};

}  // namespace dac
