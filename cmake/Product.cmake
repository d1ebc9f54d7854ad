# The product's constants, the one place they are written. The top-level CMakeLists reads them
# before project(); src/product generates "product/product.h" from them for the C++ code; the
# page-script join step (cmake/JoinScripts.cmake) fills them into the page scripts, where they
# stand as @NAME@. Values go into JavaScript string literals and HTML as they are, so they hold no
# quote, backslash, "<", "&" or line break (the join step checks).
set(BRENVO_PRODUCT_NAME "Brenvo")
set(BRENVO_VERSION "1.2.0")
# Reverse-domain application identifier: names the profile and data folders and the
# single-instance socket.
set(BRENVO_IDENTIFIER "ai.brenvo.mail")
set(BRENVO_PACKAGE_NAME "brenvo-mail")
# The Debian package that installs the program (packaging/linux).
set(BRENVO_DEBIAN_PACKAGE "brenvo")
# The maker's two domains: window "main" may show both and their sub-domains.
set(BRENVO_MAKER_FIRST_DOMAIN "brenvohq.com")
set(BRENVO_MAKER_SECOND_DOMAIN "brenvo.app")
# The web application's address when BRENVO_URL is not set, and the update feed the about dialog
# and the start-up check read.
set(BRENVO_DEFAULT_APP_URL "https://${BRENVO_MAKER_FIRST_DOMAIN}/app/")
set(BRENVO_UPDATE_FEED_URL "https://${BRENVO_MAKER_FIRST_DOMAIN}/desktop-version.json")
