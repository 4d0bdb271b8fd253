# Replies that snmpd cannot send, from an agent the test composes.
app_test(printers_snmp_crafted_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/SnmpCraftedReplyTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/CraftedSnmpAgent.h
         LIBS printer_fixtures)
