# Product configuration values come from config/product.json; C++ sees them as constants in a
# generated header so no value is written twice.
set(NOOK_PRODUCT_JSON ${CMAKE_SOURCE_DIR}/config/product.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NOOK_PRODUCT_JSON})
file(READ ${NOOK_PRODUCT_JSON} _product)
foreach(key productName version websiteOrigin alternateOrigin applicationId
            contentApiBase contactAddress analyticsId)
  string(JSON NOOK_CFG_${key} GET "${_product}" ${key})
endforeach()
string(JSON NOOK_CFG_appStoreId GET "${_product}" storeIds appStore)
string(JSON NOOK_CFG_appStoreHost GET "${_product}" storeHosts appStore)
string(JSON NOOK_CFG_downloadMacAppStore GET "${_product}" storePages macAppStore)
set(NOOK_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/product_config.hpp.in
               ${NOOK_GENERATED_INCLUDE}/nook/product_config.hpp @ONLY)
