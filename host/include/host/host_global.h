/*
 * Exports HOST_EXPORT symbols where IPGEN_HOST_LIBRARY is defined, and imports them everywhere
 * else.
 */
#pragma once

#include <QtGlobal>

#if defined(IPGEN_HOST_LIBRARY)
#  define HOST_EXPORT Q_DECL_EXPORT
#else
#  define HOST_EXPORT Q_DECL_IMPORT
#endif
