#include "shell/IniFile.h"
