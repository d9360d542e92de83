#pragma once
// The rules of the masking, in the order the masking reads them (MascaraRegras): each gives what it
// finds in the text (TAchados) and leaves the text to TTextoMascarado::Aplica.

#include "modules/geral/MascaraPedido.h"
#include "modules/geral/MascaraTexto.h"

namespace MascaraWeb {

// A value that may be shown: neither empty nor null.
inline bool ValorComConteudo(QStringView sValor) { return !sValor.isEmpty() && sValor != u"null"; }

// The rules below, in their order, on a text in its JSON form: the request's secrets first, then the
// rest; given the beginning of a longer text (bCortado), what the rest of it could not change.
QString MascaraRegras(QString sTexto, bool bCortado, bool bDecodificaItens, const TSegredosDoPedido& segredos);
// The whole masking of a text (the JSON form, then every rule but the request's secrets); a
// percent-encoded item is decoded only when bDecodificaItens.
QString MascaraTexto(const QString& sTexto, bool bDecodificaItens);

// The password of an address's user part ("https://usuario:senha@host/").
TAchados SenhaDeEndereco(const TTextoMascarado& t);
// Header lines, their value to the end of the line.
TAchados Cabecalhos(const TTextoMascarado& t);
// Items of a query string, of an address's fragment or of a form body.
TAchados Itens(const TTextoMascarado& t, bool bDecodificaItens);
// The value after each secret's name, and the values of a tag that names a secret.
TAchados NomesEValores(TTextoMascarado& t);
// The content of XML elements named like a secret.
TAchados ElementosXml(TTextoMascarado& t);
// Bearer and Basic credentials written without their header.
TAchados Credenciais(const TTextoMascarado& t);
// E-mail addresses.
TAchados Emails(const TTextoMascarado& t);
// CPF and CNPJ, with or without their punctuation, and other long numbers.
TAchados Documentos(const TTextoMascarado& t);

} // namespace MascaraWeb
