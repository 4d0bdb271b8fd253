#pragma once
// What the printer dialogs need of the machine and the outside: the network
// interfaces (the system's, or a table a test installs) and the maker's
// download page.
class NetworkInterfaceSource;
class QWidget;

namespace discovery {

// Null restores the system's interfaces. Not owned.
void setNetworkInterfaceSource(const NetworkInterfaceSource* source);
// Null means the system's.
const NetworkInterfaceSource* networkInterfaceSource();

// The maker's download page, in the system browser; without one the user is
// told why over `parent`.
void openDownloadPage(QWidget* parent);

} // namespace discovery
