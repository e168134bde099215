/*
 * Defines the one shared settings record, initialised by its member defaults.
 */
#include "app_settings.h"

AppSettings appSettings;
