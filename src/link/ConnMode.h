#pragma once
// How the panel reaches its unit: a local serial port, a network gateway that serves one unit,
// or a network gateway with a list of ports of its own. The values are what the settings
// store under "ConnMode".
enum class ConnMode { Local = 0, Gateway = 1, GatewayPorts = 2 };

// A stored number as a mode; anything outside the three gives the nearest one.
inline ConnMode connModeFromInt(int value)
{
    return value <= 0 ? ConnMode::Local : value == 1 ? ConnMode::Gateway : ConnMode::GatewayPorts;
}
