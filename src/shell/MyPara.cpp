#include "shell/MyPara.h"
