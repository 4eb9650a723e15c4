#pragma once
// Routes the customer registry's "&Ficha Cadastral ", "Foto" and "Locais de Entrega" buttons to the
// credit record, photo and delivery-place screens. The program calls it once at start.
void InstalaSatelitesFicha();
