// Ends a pass over a layout table: drops the macros of the table format.
#undef XML_ELEMENTO
#undef XML_SEQUENCIA
#undef XML_SEQUENCIA_TEXTO
#undef XML_REUSA
#undef XML_REUSA_LISTA
#undef XA
#undef XAW
#undef XAB
#undef XT
#undef XTW
#undef XTB
#undef XTG
#undef XTS
#undef XC
#undef XL
#undef XN
