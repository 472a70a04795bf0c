// The one dialog template of the benchmark's empty GUI program.
#pragma once

#define IDD_EMPTY 100
