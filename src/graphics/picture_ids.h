#pragma once
// Temporary: the full list arrives with the picture table.
enum PictureName : int16_t { PIC_LOADING_BACK = 0, PIC_LOADING_TALBRENLOGO_COLOR = 3 };
