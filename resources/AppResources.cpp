/*
 * Registers the morvaP resource collection, from outside any namespace as Q_INIT_RESOURCE
 * requires.
 */
#include "resources/AppResources.h"

#include <QtGlobal>

void initAppResources()
{
    Q_INIT_RESOURCE(morvaP);
}
