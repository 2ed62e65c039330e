# Writes the site's service worker, SITE/sw.js, from sw.js.in beside this
# script: the cache's name is a digest of every file it caches (FILES, names
# in SITE), so that any change to one of them makes a new cache. Run as
# cmake -DSITE=folder -DFILES=a\;b -P ServiceWorker.cmake; the file is
# rewritten only when it changes.
set(digests "")
set(names "")
foreach(name ${FILES})
    file(SHA256 ${SITE}/${name} digest)
    string(APPEND digests "${name} ${digest}\n")
    list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
# './' is the page itself as a visitor first asks for it.
list(PREPEND names "'./'")
list(JOIN names ", " SITE_FILES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${SITE}/sw.js @ONLY)
