#pragma once
// The ZIR link of a dealership: each company and dealership of the suite may be linked to a
// company and dealership code of the executive information system (ZIR_EMPRESA, ZIR_REVENDA).
// The dealership maintenance moves the link after a dealership row is posted. Both routines
// work through the general module's cdsRevendaZIR, whose posts reach the database at once.

class TdmGeral;

// What the dealership maintenance holds: the dealership row's company and dealership and the
// ZIR codes typed next to them (0 or less: none).
struct TRevendaZIR
{
  int Empresa = 0;
  int Revenda = 0;
  int EmpresaZIR = 0;
  int RevendaZIR = 0;
};

// Releases the ZIR row linked to the dealership (its suite codes become 0), then links the
// codes now typed (GravaRevendaZIR).
void AtualizaRevendaZIR(TdmGeral& geral, const TRevendaZIR& Revenda);
// Links the typed ZIR pair to the dealership, creating the ZIR company and dealership rows when
// missing; a pair linked to another dealership moves to this one. Nothing without both codes.
void GravaRevendaZIR(TdmGeral& geral, const TRevendaZIR& Revenda);
