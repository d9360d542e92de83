#pragma once
// How the CRM distribution forwards contacts, shared with the CRM screens: to salespeople of
// which function, and whose claim wins when a customer has both a linked salesperson and a
// salesperson of its last contact.

enum class TTipoEncaminhamento { Operador, Vendedor, Ambos };
enum class TPrioridadeEncaminhamento { UltimoUsuario, VendedorCadastroCliente };
