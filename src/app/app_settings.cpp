/*
 * Defines the one global settings record, zero from its member initialisers.
 */
#include "app/app_settings.h"

AppSettings appSettings;
