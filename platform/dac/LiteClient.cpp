#include "platform/dac/LiteClient.h"

#include "platform/dac/DAError.h"
#include "platform/dac/LayoutValues.h"
#include "platform/dac/LiteConnection.h"

namespace dac {

TLiteClient::~TLiteClient() {
    if (connection_) connection_->Detach(this);
}

TLiteConnection* TLiteClient::Connection() const {
    ResolveByName();
    return connection_;
}

void TLiteClient::Connection(TLiteConnection* connection) {
    connectionName_.clear();
    if (connection_ == connection) return;
    if (connection_) connection_->Detach(this);
    connection_ = connection;
    if (connection_) connection_->Attach(this);
}

bool TLiteClient::SetProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "Connection") {
        Connection(nullptr);
        connectionName_ = detail::LayoutString(value, name);
        return true;
    }
    return rtl::TComponent::SetProperty(name, value);
}

void TLiteClient::Loaded() { ResolveByName(); }

void TLiteClient::ResolveByName() const {
    if (connection_ || connectionName_.empty() || !Owner()) return;
    auto* found = dynamic_cast<TLiteConnection*>(Owner()->FindComponent(connectionName_));
    if (!found) return;  // the layout may list the connection later
    connectionName_.clear();
    connection_ = found;
    found->Attach(const_cast<TLiteClient*>(this));
}

TLiteConnection& TLiteClient::RequireConnection() const {
    ResolveByName();
    if (connection_) return *connection_;
    if (!connectionName_.empty())
        throw EDatabaseError(Name + ": connection '" + connectionName_ + "' not found");
    throw EDatabaseError(Name + ": no connection");
}

}  // namespace dac
