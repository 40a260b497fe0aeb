#pragma once

// Shared by the resource script and the window.
#define IDI_VELLUMAR10 1
