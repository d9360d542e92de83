#pragma once
// Masking of personal data shown on screen or sent to the vehicle makers. How much is hidden
// depends on the dealership's brand (sMarca, the application's Marca) and brand type
// (sTipoMarca, its TipoMarca). Pure text functions: stored data is never changed.

#include <QString>

// Kinds of data, in the suite's order.
enum TTipoCampoAnonimizacao { tcaEndereco, tcaNomes, tcaCPF, tcaFoneCelular, tcaPlacaVeiculo, tcaChassi };

// The value masked by the rule of its kind for the brand. A brand without a rule for the kind
// gets the value unchanged (the chassis included).
QString RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo, const QString& sMarca,
                           const QString& sTipoMarca);
// "AUDI": the first word and letters and digits of the rest as "*" up to three of them;
// "MBB": the first word and the initial of the last one ("JOAO S."); any other brand the
// first word.
QString AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca);
// Every character but the last four as "*".
QString AjustaPlacaLGPD(const QString& Placa);
