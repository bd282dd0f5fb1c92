# Checks a Windows executable's headers: its machine (FORMAT, as objdump names it), the console
# subsystem, that a STATIC one imports only DLLs that every Windows has (SYSTEM_DLLS), so it
# runs where it is copied,
# its protections, the DllCharacteristics flags in PROTECTIONS, no link time, the oldest Windows
# it runs on (SUBSYSTEM), and its resources: an icon with an image of 256 pixels, a version
# resource with the project's VERSION, and a manifest that runs it as whoever starts it.
#
# -D OBJDUMP=path  -D EXE=path  -D FORMAT=pei-i386|pei-x86-64  -D PROTECTIONS=list
# -D VERSION=x.y.z  -D SUBSYSTEM=major.minor  -D STATIC=ON|OFF  -D SYSTEM_DLLS=list

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${status}")
endif()

set(failures "")
if(NOT headers MATCHES "file format ${FORMAT}\n")
  string(APPEND failures "not of format ${FORMAT}\n")
endif()
if(NOT headers MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
  string(APPEND failures "not a console program\n")
endif()

string(REGEX MATCH "\nDllCharacteristics[ \t]+[0-9a-fA-F]+\n(\t+[A-Z_]+\n)*" characteristics "${headers}")
foreach(flag ${PROTECTIONS})
  if(NOT characteristics MATCHES "\t${flag}\n")
    string(APPEND failures "no ${flag} in DllCharacteristics\n")
  endif()
endforeach()

if(NOT headers MATCHES "\nTime/Date[ \t]+Thu Jan  1 00:00:00 1970\n")
  string(APPEND failures "the link time is in the header\n")
endif()

string(REPLACE "." ";" subsystem "${SUBSYSTEM}")
list(GET subsystem 0 major)
list(GET subsystem 1 minor)
foreach(kind OSystem Subsystem)
  if(NOT headers MATCHES "\nMajor${kind}Version[ \t]+${major}\nMinor${kind}Version[ \t]+${minor}\n")
    string(APPEND failures "its ${kind} version is not ${SUBSYSTEM}\n")
  endif()
endforeach()

# Resource types at the top of the resource tree: 0xe a group of icons, 0x10 a version, 0x18 a
# manifest.
foreach(type 00000e 000010 000018)
  if(NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: 0x${type},")
    string(APPEND failures "no resource of type 0x${type}\n")
  endif()
endforeach()
# The version resource's strings are UTF-16.
file(READ ${EXE} program HEX)
foreach(text ProductName FileDescription FileVersion ProductVersion LegalCopyright OriginalFilename
             tictactoe.exe ${VERSION})
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" utf16 "${hex}")
  if(NOT program MATCHES "${utf16}")
    string(APPEND failures "no '${text}' in the version resource\n")
  endif()
endforeach()

# The manifest's request, and the icon's largest image, a PNG of 256 by 256 pixels.
foreach(text "level=\"asInvoker\"" "<supportedOS Id=")
  string(HEX "${text}" hex)
  if(NOT program MATCHES "${hex}")
    string(APPEND failures "no '${text}' in the manifest\n")
  endif()
endforeach()
if(NOT program MATCHES "89504e470d0a1a0a0000000d494844520000010000000100")
  string(APPEND failures "no icon image of 256 pixels\n")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import ${imports})
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  list(APPEND dlls ${dll})
  if(STATIC AND NOT dll IN_LIST SYSTEM_DLLS)
    string(APPEND failures "imports ${dll}, which is not a system DLL\n")
  endif()
endforeach()
if(NOT imports)
  string(APPEND failures "no imports found\n")
endif()

if(failures)
  message(FATAL_ERROR "${EXE}:\n${failures}")
endif()
list(JOIN dlls " " dlls)
message(STATUS "${EXE}: ${FORMAT}, console subsystem, imports ${dlls}, ${PROTECTIONS}")
