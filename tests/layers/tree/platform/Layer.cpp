#include <QWidget>
#include <sys/un.h>
#include <editor/Area.h>
