# Precompiled Qt headers. Most of the compile time of a source here goes to the Qt
# headers it includes. The header is made once per set of Qt modules a target
# compiles against (QtCore; with the widgets; with the network; with both), by a
# small target of its own (tamso_pch_<set>), and every target of that set starts
# from it: the product's targets all compile with the same options, and the
# definitions that differ from one target to another (its export macro, the other
# Qt modules' *_LIB) appear in none of these headers, which GCC checks before it
# takes a header (-Winvalid-pch says when it does not). Test programs have their
# own (tamso_test_pch, cmake/Tamso.cmake).

# Loading the header costs about a second: a target of one source (and its generated
# moc source, often empty) gains nothing from it.
set(TAMSO_PCH_MIN_SOURCES 2)

set(TAMSO_PCH_CORE
  <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QVector> <QHash> <QMap>
  <QSet> <QPointer> <QSharedPointer> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
  <QDebug> <QLoggingCategory> <QTimer> <QDateTime> <QDir> <QFile> <QFileInfo> <QMutex> <QUrl>
  <atomic> <functional> <map> <memory> <mutex> <string> <vector>)
set(TAMSO_PCH_WIDGETS
  <QWidget> <QApplication> <QDialog> <QLabel> <QPushButton> <QBoxLayout> <QPainter> <QPixmap>
  <QIcon> <QMouseEvent>)
set(TAMSO_PCH_NETWORK <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>)

# Every link item a target compiles against: its own and, through the project's
# targets it links, what they hand on (imported Qt targets included).
function(_tamso_compile_link_items target out)
  _tamso_include_closure(${target} closure)
  set(items)
  foreach(t ${target} ${closure})
    get_target_property(type ${t} TYPE)
    if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND items ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND items ${iface})
    endif()
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# The target owning the header of one set of modules, made the first time it is asked for.
function(_tamso_pch_holder widgets network out)
  set(holder tamso_pch_core)
  set(links Qt5::Core)
  set(headers ${TAMSO_PCH_CORE})
  if(widgets)
    string(APPEND holder _widgets)
    list(APPEND links Qt5::Widgets)
    list(APPEND headers ${TAMSO_PCH_WIDGETS})
  endif()
  if(network)
    string(APPEND holder _network)
    list(APPEND links Qt5::Network)
    list(APPEND headers ${TAMSO_PCH_NETWORK})
  endif()
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/${holder}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Owns a precompiled header other targets start from.\n")
    endif()
    add_library(${holder} OBJECT ${source})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${holder} PRIVATE ${links})
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  set(${out} ${holder} PARENT_SCOPE)
endfunction()

function(tamso_precompile_qt_headers)
  _tamso_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # The test programs share one header of their own (tamso_test_pch).
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reused OR target MATCHES "^tamso_(test_)?pch")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS TAMSO_PCH_MIN_SOURCES)
      continue()
    endif()
    _tamso_compile_link_items(${target} items)
    if(NOT "Qt5::Core" IN_LIST items AND NOT "Qt5::Widgets" IN_LIST items AND NOT "Qt5::Gui" IN_LIST items)
      continue()
    endif()
    set(widgets OFF)
    set(network OFF)
    if("Qt5::Widgets" IN_LIST items)
      set(widgets ON)
    endif()
    if("Qt5::Network" IN_LIST items)
      set(network ON)
    endif()
    _tamso_pch_holder(${widgets} ${network} holder)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endforeach()
endfunction()
